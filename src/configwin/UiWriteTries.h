#pragma once

#include <QWidget>
#include <functional>
#include <initializer_list>

#include "configwin/WriteTries.h"

class QLineEdit;

// A write of a window's fields: tried as `how` says, its failure texts on the response line;
// success turns the written fields light cyan (ColorWritten). Returns the last result.
HartResult WriteFields(ProgramContext& ctx, const WriteTries& how, const std::function<HartResult()>& send,
                       QLineEdit& response, std::initializer_list<QWidget*> written);
