#pragma once
// Transitional: the meter's form lives in FmRMSMeter.h. This name stays only
// until MeterEditorWindow.h includes FmRMSMeter.h (it is being reworked
// elsewhere at the moment); then this file goes.
#include "quorlin/editor/FmRMSMeter.h"
