// The error codes the modules raise and test, named for their texts in the
// error table (base/errors.cpp). The DOS codes are the file layer's own.
#pragma once
#include "platform/files.h"

namespace base {

// DOS codes, as the file layer returns them.
inline constexpr int kErrFileNotFound = platform::kDosFileNotFound;          // 2
inline constexpr int kErrPathNotFound = platform::kDosPathNotFound;          // 3
inline constexpr int kErrAccessDenied = platform::kDosAccessDenied;          // 5
inline constexpr int kErrSharingViolation = platform::kDosSharingViolation;  // 32
inline constexpr int kErrReadPastEnd = platform::kDosReadPastEnd;            // 100

inline constexpr int kErrDataInvalid = 13;  // a damaged screen file or library

inline constexpr int kErrNotDbase = 210;          // "Not a dBASE data file"
inline constexpr int kErrBadFieldType = 211;      // "Invalid database field type encountered"
inline constexpr int kErrBeyondRange = 212;       // "Request beyond range" (also a key not in an index)
inline constexpr int kErrUnexpectedEof = 213;     // "End of file found unexpectedly"
inline constexpr int kErrFileInUse = 214;         // "File already in use"
inline constexpr int kErrNoDatabase = 215;        // "No database in use"
inline constexpr int kErrInvalidSize = 216;       // "Invalid size"
inline constexpr int kErrNoMemory = 217;          // "Insufficient memory"
inline constexpr int kErrEmptyStack = 218;        // "Invalid pointer specified" (an empty stack)
inline constexpr int kErrInvalidParameter = 220;  // "Invalid parameter"
inline constexpr int kErrIndexNotOpen = 221;      // "Index file not open"
// "Corrupted index file": also a damaged table or memo file where the module
// has no code of its own.
inline constexpr int kErrCorrupted = 222;
inline constexpr int kErrIndexVersion = 223;  // "Index version mismatch"
inline constexpr int kErrCyclical = 224;      // "Cyclical relationship detected"
inline constexpr int kErrInternal = 254;      // "Korvel internal error"

inline constexpr int kErrMemoAddress = 1003;     // "Invalid memo address"
inline constexpr int kErrDiskFull = 1004;        // "Disk full"
inline constexpr int kErrMemoWrite = 1005;       // "Memo file write error"
inline constexpr int kErrMemoOpen = 1007;        // "Memo file is already open"
inline constexpr int kErrMemoPackSpace = 1012;   // "Insufficient disk space to pack memo file"
inline constexpr int kErrNoMemo = 1019;          // "Invalid memo operation: ... no memo field in database"
inline constexpr int kErrLinkedList = 1100;      // "Not a valid operation on Linked List" (a virtual file)
inline constexpr int kErrNoVirtualFiles = 1101;  // "Virtual File Manager Unit not Linked in"

}  // namespace base
