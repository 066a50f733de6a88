#pragma once
// The Open dialog for a WAV file, starting from the path in a dialog's edit (or
// the system's sound folder) and writing the path chosen back into it.

class CWnd;

void browse_sound_file(CWnd& dialog, int edit_id);
