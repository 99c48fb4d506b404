#pragma once

#include <QWidget>
#include <functional>
#include <initializer_list>

#include "configwin/WriteTries.h"
#include "ui/UiFieldColours.h"

class QLineEdit;

// A write of a window's fields: tried as `how` says, its failure texts on the response line;
// success gives the written fields `successColour` (light cyan unless said). Returns the last
// result.
HartResult WriteFields(ProgramContext& ctx, const WriteTries& how, const std::function<HartResult()>& send,
                       QLineEdit& response, std::initializer_list<QWidget*> written,
                       std::uint32_t successColour = FieldColour::ColorWritten);
