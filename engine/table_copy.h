// Copying the current table into a new one, and reading or writing one raw
// field of one record straight in the file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/work_area.h"

namespace engine {

// Creates the table name with the current table's fields and copies every
// visible record (condition nullptr), or the records from the current one on
// while condition holds. A target open in any area is refused (214).
void CopyTo(std::string_view name, FilterProc condition);
// The raw text of field (0: the deletion byte) of record n; "" out of range.
std::string Peek(std::uint8_t field, std::int32_t n);
// Writes text into field (0: the deletion byte) of record n in the file.
void Poke(std::string_view text, std::uint8_t field, std::int32_t n);

}  // namespace engine
