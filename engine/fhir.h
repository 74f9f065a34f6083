// A consultation's structured copy: an HL7 FHIR R4 QuestionnaireResponse in the adaptive
// questionnaire pattern (a contained Questionnaire of exactly the questions that were asked,
// in order), as one line of JSON. It names no patient: there is no subject.
#pragma once

#include <string>
#include <string_view>

#include "engine/record.h"

namespace glx {

// `text` is the record's text as written, which becomes the resource's narrative. A
// correction keeps its consultation's id and identifier, with the next version.
std::string fhir_questionnaire_response(const ConsultationRecord& record,
                                        const RecordHeading& heading, const RecordWords& words,
                                        std::string_view text);

// A text as a JSON string, quotes included.
std::string json_string(std::string_view utf8);

}  // namespace glx
