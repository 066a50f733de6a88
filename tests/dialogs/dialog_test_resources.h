#pragma once
// The templates only the dialog tests use, beside the program's own.

#define IDD_TEST_FORM 30001
#define IDD_TEST_ARIAL 30002
#define IDD_TEST_MISSING 30099   // no such template

#define IDC_TEST_NUMBER 1001
#define IDC_TEST_NAME 1002
#define IDC_TEST_LABEL 1003

// A second page for the sheets of the page tests.
#define IDD_TEST_PAGE 30003
