#pragma once
// Save panels that answer with the paths a test chose, in order (none left:
// cancelled), and alerts that are only counted; installed for the object's
// life.

#include "ZEVOAudioFilePanels.h"

#include <optional>
#include <string>
#include <vector>

struct ChosenPathPanels : ZEVOAudioFilePanels {
    ChosenPathPanels() { install(this); }
    ~ChosenPathPanels() override { install(nullptr); }
    std::optional<std::string> runSavePanel(const SaveRequest& request) override
    {
        requests.push_back(request.allowedFileType);
        if (paths.empty())
            return std::nullopt;
        std::string path = paths.front();
        paths.erase(paths.begin());
        return path;
    }
    void showAlert(const std::string& title, const std::string&, const std::string&) override
    {
        alerts.push_back(title);
    }
    std::vector<std::string> paths;
    std::vector<std::string> requests;
    std::vector<std::string> alerts;
};
