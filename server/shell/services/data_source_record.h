#pragma once

#include "protocol/services/admin_service.h"
#include "server/model/alias.h"

// Between a data source as the server keeps it and as the administration service passes it.
namespace dravik {

constexpr std::string_view kJbaseDSType = "TAFC";

// Without its secrets.
TDataSourceRecord ToDataSourceRecord(const TAlias& aAlias);

// A secret that the record leaves empty is taken from aStored.
TAlias ToAlias(const TDataSourceRecord& aRecord, const TAlias& aStored);

}  // namespace dravik
