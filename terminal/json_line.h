// Whether a line of an NDJSON file is a FHIR QuestionnaireResponse: one JSON object, well
// formed, whose "resourceType" is "QuestionnaireResponse". What the record file asks of the
// last line of a structured file before it appends to it; not a FHIR validator (the
// resource's other members are not looked at) and no JSON library.
#pragma once

#include <string_view>

namespace glx {

bool is_questionnaire_response_line(std::string_view line);

}  // namespace glx
