// The toy object model served on the session bus, for the bus tests and
// the scripting benchmark. Prints "serving" once the name is claimed.

#include "ScriptingBusServer.h"
#include "ScriptingToyModel.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    toy::Model model;
    const tsl::ScriptingBusServer server(argc > 1 ? argv[1] : tsl::ScriptingBusServer::kServiceName);
    if (!server.isServing()) {
        std::fprintf(stderr, "%s\n", server.errorString().c_str());
        return 1;
    }
    std::printf("serving\n");
    std::fflush(stdout);
    return app.exec();
}
