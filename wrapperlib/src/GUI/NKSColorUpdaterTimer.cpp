#include "wrapperlib/src/GUI/NKSColorUpdaterTimer.h"

namespace Norvane::WrapperLib {

void BaseController::NKSColorUpdaterTimer::timerCallback()
{
    stopTimer();
    if (mController != nullptr)
        mController->UpdateNKSKeyColors(-1);
}

} // namespace Norvane::WrapperLib
