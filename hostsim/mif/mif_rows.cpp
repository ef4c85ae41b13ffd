// Table rows let go of once read, and read again for a save.
#include "hostsim/mif/mif_reader.h"
#include "hostsim/mif/mif_source.h"

namespace {

// Whether every datum in `n` and the statements nested in it views bytes
// from `begin` to `end` (or is empty).
bool ViewsOnly(const MifNode& n, const char* begin, const char* end) {
    for (const MifAtom& a : n.args)
        if (!a.text.empty() && (a.text.data() < begin || a.text.data() + a.text.size() > end)) return false;
    for (const MifNode& c : n.children)
        if (!ViewsOnly(c, begin, end)) return false;
    return true;
}

} // namespace

bool MifLetGoRow(MifSource& src, MifNode& row) {
    const std::string* bytes = src.file.source.get();
    if (!bytes || !row.end || row.children.empty() ||
        !ViewsOnly(row, bytes->data(), bytes->data() + bytes->size()))
        return false;
    src.rowsLetGo.push_back(&row);
    MifNodes().swap(row.children);
    return true;
}

bool MifTakeBackRows(MifSource& src, std::string* error) {
    size_t done = 0;
    for (; done < src.rowsLetGo.size(); ++done) {
        MifNode& row = *src.rowsLetGo[done];
        MifNode again;
        if (!MifReadStatementAgain(src.file, row.begin, row.end, &again, error)) break;
        row.children = std::move(again.children);
        src.objectOf.ReadAgain(row);
    }
    src.rowsLetGo.erase(src.rowsLetGo.begin(), src.rowsLetGo.begin() + long(done));
    return src.rowsLetGo.empty();
}
