// The colours the preferences window sets on the plot view directly.

#include "ZEVODataViewWinController.h"

#include "ZEVOOpenGLDataView.h"

void ZEVODataViewWinController::setCursorColor(const tsl::Color& color, std::uint32_t cursor)
{
    if (openGLDataView_)
        openGLDataView_->setCursorColor(color, cursor);
}

void ZEVODataViewWinController::setPrefColor(const tsl::Color& color, std::uint32_t trace)
{
    if (openGLDataView_)
        openGLDataView_->setPrefColor(color, trace);
}
