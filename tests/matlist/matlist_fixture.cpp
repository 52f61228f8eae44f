#include "matlist_fixture.h"

#include "dosfs.h"
#include "list_writer.h"
#include "ordering.h"
#include "parts_loader.h"
#include "parts_table.h"

std::string record_line(const record_fields& r) {
    return "~" + r.class_code + "|~~" + r.text_a + "|~~" + r.sort_key + "|~~" + r.text_b + "|~~" + r.group_key +
           "|~~" + r.measure + "|~~" + r.text_c + "|~" + r.value_1 + "," + r.value_2 + "~~" + r.description + "|~~" +
           std::string(1, r.category) + "~\r\n";
}

list_output lists_in_memory(const std::string& bytes, char m) {
    load_parts_from_text(dos_text_from_bytes(bytes));
    order_parts();
    mode = m;
    list_sink quant, mark;
    write_lists(quant, mark);
    return {quant.buffer, mark.buffer};
}
