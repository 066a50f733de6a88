/*
 * Turns a command line into the fields of CCommandLineInfo. ParseCommandLine splits it and passes
 * each word to the virtual ParseParam, which treats it as a flag or a name and then calls
 * ParseLast to settle the result after the final word. An empty command line has no words, so the
 * defaults stay.
 */
#include "framework/command_line_info.h"

#include <shellapi.h>

#include <cwchar>

void CCommandLineInfo::ParseParam(const wchar_t* param, BOOL flag, BOOL last)
{
    if (flag)
        ParseParamFlag(param);
    else
        ParseParamNotFlag(param);
    ParseLast(last);
}

void CCommandLineInfo::ParseParamFlag(const wchar_t* flag)
{
    if (_wcsicmp(flag, L"pt") == 0)
        m_nShellCommand = FilePrintTo;
    else if (_wcsicmp(flag, L"p") == 0)
        m_nShellCommand = FilePrint;
    else if (_wcsicmp(flag, L"Unregister") == 0 || _wcsicmp(flag, L"Unregserver") == 0)
        m_nShellCommand = AppUnregister;
    else if (_wcsicmp(flag, L"dde") == 0)
        m_nShellCommand = FileDDE;
    else if (_wcsicmp(flag, L"Embedding") == 0)
        m_bRunEmbedded = TRUE;
    else if (_wcsicmp(flag, L"Automation") == 0)
        m_bRunAutomated = TRUE;
}

void CCommandLineInfo::ParseParamNotFlag(const wchar_t* param)
{
    // Names fill the fields in order, and those after the file count only once the flag was seen:
    // "/pt a.txt P1" stores P1 as the printer, "a.txt P1 /pt" drops it.
    if (m_strFileName.IsEmpty())
        m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = param;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = param;
}

void CCommandLineInfo::ParseLast(BOOL last)
{
    if (!last) return;
    // Decided at the end because a flag may follow the file name: "a.txt /p" must stay FilePrint.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

void CCommandLineInfo::ParseCommandLine(const wchar_t* command_line)
{
    // CommandLineToArgvW reads its first word by the rules for a program name.
    CString line(L"program ");
    if (command_line) line += command_line;
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(line, &count);
    if (!arguments) return;
    for (int index = 1; index < count; ++index) {
        const wchar_t* param = arguments[index];
        const bool flag = param[0] == L'-' || param[0] == L'/';
        ParseParam(flag ? param + 1 : param, flag, index + 1 == count);
    }
    // The array and its strings are one block, so pointers into it end here.
    LocalFree(arguments);
}
