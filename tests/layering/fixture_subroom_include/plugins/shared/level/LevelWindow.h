// A level family header, included from the common room below it.
