// The display frame of a tool window as an image, on the clipboard and on
// paper: every operation goes to ZEVODisplayImaging.

#include "ZEVODataViewWinController.h"

#include "ZEVODisplayImaging.h"

bool ZEVODataViewWinController::copyDisplayToFile(const std::string& path)
{
    return ZEVODisplayImaging(viewBorder_, this).copyDisplayToFile(path);
}

bool ZEVODataViewWinController::copyDisplayToClipboard(const std::string& type)
{
    return ZEVODisplayImaging(viewBorder_, this).copyDisplayToClipboard(type);
}

bool ZEVODataViewWinController::printDisplay(bool showPrintDialog)
{
    return ZEVODisplayImaging(viewBorder_, this).printDisplay(showPrintDialog);
}

void ZEVODataViewWinController::print(QObject* sender) { printToolDisplay(sender); }

void ZEVODataViewWinController::printToolDisplay(QObject*) { ZEVODisplayImaging(viewBorder_, this).printToolDisplay(); }

void ZEVODataViewWinController::runPageLayout(QObject*) { ZEVODisplayImaging(viewBorder_, this).runPageLayout(); }

void ZEVODataViewWinController::copy(QObject*) { ZEVODisplayImaging(viewBorder_, this).copy(); }
