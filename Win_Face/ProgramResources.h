// The program's compiled-in resources (dialogs, menus, accelerators, pictures) given to the
// platform: the program's start does it first, and so does anything that makes the face's
// windows without the program.
#pragma once

// Gives the platform the program's compiled-in resources; false (with the errors printed)
// when they do not parse.
bool UseProgramResources_fc();
