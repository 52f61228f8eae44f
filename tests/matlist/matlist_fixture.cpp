/*
 * Turns record fields into the bytes of a parts file and runs such bytes through loading, ordering
 * and list writing, with both lists kept in memory. The parts are ordered before the mode is set,
 * so their order does not depend on it.
 */
#include "matlist_fixture.h"

#include "dosfs.h"
#include "list_writer.h"
#include "ordering.h"
#include "parts_from_text_testing.h"

std::string record_line(const record_fields& r) {
    return "~" + r.class_code + "|~~" + r.text_a + "|~~" + r.sort_key + "|~~" + r.text_b + "|~~" + r.group_key +
           "|~~" + r.measure + "|~~" + r.text_c + "|~" + r.value_1 + "," + r.value_2 + "~~" + r.description + "|~~" +
           std::string(1, r.category) + "~\r\n";
}

std::string worked_example_parts() {
    auto part = [](char category, std::string class_code, std::string measure, std::string description,
                   std::string value) {
        record_fields r;
        r.category = category;
        r.class_code = class_code;
        r.measure = measure;
        r.description = description;
        r.value_1 = r.value_2 = value;
        return record_line(r);
    };
    // The values 1 to 7 differ, so a part can be recognised after ordering. Measures compare as
    // text, which puts 120 before 60: the values come out as 2, 6, 1, 5, 3, 4, 7.
    return part('F', "17", "30.5", "D2", "7") + part('S', "5", "(-)", "D1", "2") + part('S', "17", "120", "D2", "1") +
           part('F', "5", "(-)", "D1", "4") + part('S', "5", "(-)", "D1", "6") + part('S', "17", "60", "D2", "3") +
           part('S', "17", "120", "D2", "5");
}

void load_job_from_bytes(parts_job& job, const std::string& bytes, load_warnings* warnings) {
    // Receives the warnings when the pointer is null, and is discarded on return.
    load_warnings dropped;
    load_parts_from_text(job, dos_text_from_bytes(bytes), warnings ? *warnings : dropped);
}

list_output lists_in_memory(const std::string& bytes, char m) {
    parts_job job;
    load_warnings warnings;
    load_job_from_bytes(job, bytes, &warnings);
    order_parts(job);
    job.mode = m;
    list_sink quant, mark;
    write_lists(job, quant, mark);
    return {quant.buffer, mark.buffer, load_messages(warnings)};
}
