// Index search and maintenance: the stored form of a record's key, FIND, the
// walks in key order, and keeping every open index of an area in step when
// the table engine writes or appends a record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct IndexControl;

// The last search's result: true when FIND met its key.
extern bool KeyFound;

std::string SoundexCode(std::string_view s);
std::string InvertKey(std::string_view s);
// A key as the index stores it: its soundex code for a SOUNDEX index, then
// inverted for a DESCENDING one. Builds, searches and key updates all use it.
std::string StoredKey(const IndexControl& idx, std::string key);
// The stored form of the current record's key for that order (no length check).
std::string MakeKey(int area, int order);
// MakeKey with the key-length check (error 216, the suffix ends its message).
std::string CheckedKey(IndexControl& idx, int order, std::string_view suffix);

// Public search on the controlling index (an entry of the module).
void FIND(const std::string& key);
// The body of FIND on WorkOrder; transform false takes the key as stored.
void FindInIndex(const std::string& key, bool transform = true);

std::int32_t FindFirstRec();
std::int32_t FindLastRec();
// The end position of the working order: on its last key with Eof set, the
// current node the scratch node after the last node.
void StandAfterLastKey(IndexControl& idx);
std::int32_t NextKeyRec();
std::int32_t PrevKeyRec();
void SyncIndexToRecord();
void SaveKeys();
// The controlling index stands on the node of the table's current record:
// a record whose key (in stored form) is not the one its node holds was
// reached through a damaged index, and must be neither worked on nor written
// back (222).
void CheckStandingKey(const IndexControl& idx, std::string_view key);
void ReplaceKeys();
void AppendKeys();
// Finishes, on opening, an append cut short between the table and the index:
// the index counts one record less than the table, whose last record's key
// is not in it (Missing), is in it (Present), or is to be looked for.
enum class LastKey { Missing, Present, Unknown };
void FinishCutAppend(IndexControl& idx, int order, LastKey state);
void InsertKey(const std::string& key, int order);
void DeleteNode(int order);
bool IndexEof();
bool IndexBof();
void SetIndexEof();
void SetIndexBof();

}  // namespace engine
