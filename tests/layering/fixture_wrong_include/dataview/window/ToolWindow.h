// A window header, included from below by the fixture's model header.
