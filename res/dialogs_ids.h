#pragma once
// Resource, control and string ids of the dialogs and option pages: shared by
// res/dialogs.rc and the code. Resource scripts read this header, so the ids
// are plain definitions.
//
// Control ids are those of each template and repeat across templates. Strings
// the dialogs need beyond the numbered ones (the items of fixed lists, which
// the resource compiler cannot put into a template) take ids from 4000 up,
// one block of 50 per dialog family.

