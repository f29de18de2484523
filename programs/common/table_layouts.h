// Creating a table of one of the shared record layouts.
#pragma once
#include <span>
#include <string>

#include "programs/common/records.h"

namespace programs {

// Creates the table path with the given field definitions (the error state
// tells how it went).
void CreateLayoutTable(const std::string& path, std::span<const TableField> fields);

}  // namespace programs
