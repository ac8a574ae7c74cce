#pragma once

#include <string>

#include "server/host/wire/request.h"
#include "server/model/info_provider.h"
#include "server/model/record.h"
#include "server/pipeline/job_info.h"

// What a job asks of the component, and what it makes of an aggregate's answer.
namespace dravik {

// The members from "Table" to "Company" that "PREPARE" and "AGG" end with.
void AddSelectionMembers(TRequest& aRequest, const IJobInfo& aJob, IInfoProvider& aInfo);

// "C0,S5": for each aggregate its letter and the number of its field. Raises EFieldNotFound, and EParserError
// for a column that stands beside them, since the one row of the result has no value for it.
std::string BuildAggFields(const TSQLParser& aStatement, const TT24Fields& aTableFields);

// aValues has a field for each aggregate; constants come from the statement.
TConsumerRecord BuildAggregateRow(const TSQLParser& aStatement, const TT24Record& aValues);

}  // namespace dravik
