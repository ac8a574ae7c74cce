#pragma once

#include "desktop/query/data/options.h"

class QWidget;

namespace dravik {

// Runs the dialog "Settings" for the options of one page; false, and nothing changed, after "Cancel".
bool EditSettings(TCommandOptions& aOptions, QWidget* aParent);

}  // namespace dravik
