#pragma once

#include "server/model/tables.h"
#include "server/providers/database/connection.h"

// The catalogue, from the system tables in which T24 notes the database table behind each of its files.
namespace dravik {

// Rows of TAFJ_VOC: ORCLFILENAME, RECID, ISBLOB.
TT24Tables TablesOfTafjVoc(IDbRows& aRows);

// Rows of STUBFILES: ID, PATH, TYPE.
TT24Tables TablesOfStubFiles(IDbRows& aRows);

// Rows of VOC: RECID, XMLRECORD. They correct and complete what STUBFILES says.
void MergeVoc(IDbRows& aRows, TT24Tables& aTables);

}  // namespace dravik
