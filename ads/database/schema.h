// The tables of the ads database. Their spellings are part of the file format.
#pragma once

#include "ads/database/db_wrapper.h"

namespace qel::ads {

// Gives a blank database its tables and their first rows, all or nothing. Any other is left alone.
void CreateSchema(QELDBCtrol& db);

// False when a table is missing. A table that lacks a column throws kDbError.
bool HasSchema(QELDBCtrol& db);

}  // namespace qel::ads
