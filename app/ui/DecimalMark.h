// The process's decimal mark, owned by the shell: the user locale's
// (trelvana::DecimalMarkFromUserLocale), read at start-up and again when the
// locale changes, and given to every recalculation of the window. The full
// stop until read. Written and read on the user-interface thread only.
#pragma once

extern char DecimalMark;
