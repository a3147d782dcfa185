#pragma once
// MAT-files that the reader tests load with matio (files_tests) and with
// scipy (check_mat_scipy.py). Both sides spell out what they expect on their
// own; only the building is shared.

#include <memory>
#include <string>
#include <vector>

class ZEVOMatFile;

struct MatFixture {
    std::string fileName;
    std::unique_ptr<ZEVOMatFile> (*make)();
};

const std::vector<MatFixture>& matFixtures();

// The label, unit and text with characters beyond ASCII used by the fixtures.
extern const char* const kFixtureLabel;
extern const char* const kFixtureUnits;
extern const char* const kFixtureNote;
extern const char* const kFixtureLongHeader;
