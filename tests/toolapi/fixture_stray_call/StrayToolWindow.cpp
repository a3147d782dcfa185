// A tool that starts itself through a member the tool API leaves out.
#include "ZEVODataViewWinController.h"

class StrayToolWindow : public ZEVODataViewWinController {
protected:
    void updateDataChannels() override
    {
        markProjectChanged();
        setToolIsRunning(true);
    }
};
