/*
 * Maps the abstract busy steps onto a BusyTransfer that lives from begin to end; steps outside
 * that span do nothing.
 */
#include "ui/UiBusySteps.h"

#include "program/ProgramContext.h"

UiBusySteps::UiBusySteps(ProgramContext& ctx) : ctx_(ctx) {}

void UiBusySteps::begin(int steps) {
    transfer_.reset();
    transfer_.emplace(ctx_.windows(), steps);
}

void UiBusySteps::step(int k) {
    if (transfer_) transfer_->step(k, BusyTransfer::Direction::Read);
}

void UiBusySteps::stepWrite(int k) {
    if (transfer_) transfer_->step(k, BusyTransfer::Direction::Write);
}

void UiBusySteps::end() {
    transfer_.reset();
}

void UiBusySteps::hideAfterWrite() {
    // The transfer is destroyed first, so its destructor can't undo the window state set below.
    transfer_.reset();
    frmWait* w = ctx_.windows().load<frmWait>();
    w->setGauge(0);
    w->setReceiveArrow(false);
    w->hide();
}
