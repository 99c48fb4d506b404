#pragma once

class ProgramContext;

// The steps of the start window's load step that need no widget, in the order the load step
// calls them; the start window applies its texts and sets its controls in between.

// Program identity, platform facts (version text, decimal mode) and the program folder.
void StartupIdentityAndPlatform(ProgramContext& ctx);
// Reads the language index from setup.stp and loads that language file. A file that cannot be
// read is reported once per run; the texts loaded so far stay.
void StartupLanguage(ProgramContext& ctx);
// Creates the data folder with its subfolders and the default-directory file at the first
// start, then reads the default-directory file.
void StartupDataFolder(ProgramContext& ctx);

// The language index that setup.stp holds (the current one when it holds none).
void Cal_aset(ProgramContext& ctx);
