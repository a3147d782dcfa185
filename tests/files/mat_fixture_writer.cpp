// Writes every MAT fixture into the folder given as the only argument, for
// the scipy reader check.
#include "MatFixtures.h"

#include "ZEVOMatFile.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const MatFixture& fixture : matFixtures()) {
        std::string error;
        if (!fixture.make()->writeMatFile(std::string(argv[1]) + "/" + fixture.fileName, ZEVOMatFile::AtomicWrite,
                                          &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
