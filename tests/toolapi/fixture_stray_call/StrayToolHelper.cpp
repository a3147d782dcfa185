// A helper of the tool that stops its window past the tool API.
class StrayToolWindow;

class StrayToolHelper {
public:
    explicit StrayToolHelper(StrayToolWindow& window) : window_(window) {}
    void stop() { window_.setToolIsRunning(false); }

private:
    StrayToolWindow& window_;
};
