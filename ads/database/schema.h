// The tables of the ads database. Their spellings are part of the file format.
#pragma once

#include "ads/database/db_wrapper.h"

namespace qel::ads {

// Makes the tables and their first rows, all or nothing.
void CreateSchema(QELDBCtrol& db);

// False when a table is missing. A table that lacks a column throws kDbError.
bool HasSchema(QELDBCtrol& db);

}  // namespace qel::ads
