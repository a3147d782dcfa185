// A trace view header, included from the GL base below it.
