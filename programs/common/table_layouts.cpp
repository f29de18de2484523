/*
 * Turns a field list into engine descriptors and creates the .DBF from them. The scratch work area
 * is local, so none of the caller's areas is handed to CreateDbf.
 */
#include "programs/common/table_layouts.h"

#include <vector>

#include "engine/dbf_file.h"
#include "engine/work_area.h"

namespace programs {

void CreateLayoutTable(const std::string& path, std::span<const TableField> fields) {
  std::vector<engine::FieldDescriptor> descriptors;
  for (const TableField& f : fields) {
    engine::FieldDescriptor d;
    d.Name = f.Name;
    d.Type = f.Type;
    d.Len = f.Len;
    d.Dec = f.Dec;
    descriptors.push_back(d);
  }
  engine::WorkArea scratch;
  engine::CreateDbf(scratch, path, static_cast<std::uint8_t>(descriptors.size()), descriptors);
}

}  // namespace programs
