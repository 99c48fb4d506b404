#pragma once

#include <QString>
#include <functional>
#include <string_view>

#include "common/SelectionCodeFields.h"

class ProgramContext;
struct LinkWatch;

// Decodes an order code of the current form (position 11 "S", "T", "U" or "V") into the
// construction codes and the model prefix. False, and nothing changed, for any other code.
// The current form carries no detector, so DetectorCode is reset.
bool DecodeCurrentSelectionCode(std::string_view code, SelectionCodeFields& fields, QString& modelCode);

// The order code DeviceInfo.SelectionCode decoded into SelectionCodeFields and ModelCode. An
// old-form code is not decoded: the transmitter's memory gives the LED and detector codes
// (3:728, 3:729), then, after `midStep`, the lens and seal codes (1:319, 1:320); a failed read
// keeps its code. The codes the old form does not carry are reset, so that no earlier
// transmitter's construction remains; the seal, housing and body codes keep what command 132
// or an earlier decoding left.
void DecodeSelectionCode(ProgramContext& ctx, LinkWatch& watch, const std::function<void()>& midStep = {});
