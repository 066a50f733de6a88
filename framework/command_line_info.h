#pragma once
// CCommandLineInfo: what the program's command line asks for. Parameters that
// start with "-" or "/" are flags; the first other parameter is a file to open.

#include "framework/cstring.h"

class CCommandLineInfo {
public:
    enum shell_command { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };

    virtual ~CCommandLineInfo() = default;

    // One parameter (without its "-" or "/" when flag is set); last is set for
    // the last one.
    virtual void ParseParam(const wchar_t* param, BOOL flag, BOOL last);

    // Splits the command line (without the program's name) by the system's
    // quoting rules and hands every parameter to ParseParam.
    void ParseCommandLine(const wchar_t* command_line);

    shell_command m_nShellCommand = FileNew;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(const wchar_t* flag);
    void ParseParamNotFlag(const wchar_t* param);
    void ParseLast(BOOL last);
};
