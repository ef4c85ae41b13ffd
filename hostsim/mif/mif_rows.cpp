// Table rows let go of once read, and read again for a save.
#include "hostsim/mif/mif_arena.h"
#include "hostsim/mif/mif_reader.h"
#include "hostsim/mif/mif_source.h"

#include <utility>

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

// The statements of a row that lead to objects, with the ids reading gives
// them when the row is `id` and its cells and their paragraphs take the ids
// after it, in the order reading meets them: each cell's <CellContent> (the
// first) its cell's, each <Para> in it its own. `each(statement, id)`;
// gives the id after the last one taken.
template <class Each> ObjId RowStatements(const MifNode& row, ObjId id, Each each) {
    ObjId next = id + 1;
    for (const MifNode& cell : row.children) {
        if (!MifIs(cell, "Cell")) continue;
        ObjId cellId = next++;
        const MifNode* content = MifChild(cell, "CellContent");
        if (!content) continue;
        each(*content, cellId);
        for (const MifNode& para : content->children)
            if (MifIs(para, "Para")) each(para, next++);
    }
    return next;
}

} // namespace

bool MifLetGoRow(MifSource& src, MifNode& row, ObjId id, ObjId next, size_t entries) {
    const std::string* bytes = src.file.source.get();
    if (!bytes || !row.end || row.children.empty()) return false;
    // Reading the row made exactly the objects and entries that reading it
    // again gives back.
    size_t k = entries;
    bool same = true;
    ObjId after = RowStatements(row, id, [&](const MifNode& n, ObjId of) {
        same = same && k < src.objectOf.size() && src.objectOf.At(k) == std::pair(&n, of);
        ++k;
    });
    if (!same || after != next || k != src.objectOf.size() ||
        !ViewsOnly(row, bytes->data(), bytes->data() + bytes->size()))
        return false;
    src.objectOf.Forget(entries);
    src.rowsLetGo.push_back({&row, id});
    MifNodes().swap(row.children);
    return true;
}

bool MifTakeBackRows(MifSource& src, std::string* error) {
    // The rows' arrays fill chunks one after the other, as reading the file
    // filled them: a read of each row on its own would leave it a chunk.
    MifArenaScope arena;
    size_t done = 0;
    for (; done < src.rowsLetGo.size(); ++done) {
        auto [row, id] = src.rowsLetGo[done];
        MifNode again;
        if (!MifReadStatementAgain(src.file, row->begin, row->end, &again, error)) break;
        row->children = std::move(again.children);
        RowStatements(*row, id, [&](const MifNode& n, ObjId of) { src.objectOf.Set(&n, of); });
    }
    src.rowsLetGo.erase(src.rowsLetGo.begin(), src.rowsLetGo.begin() + long(done));
    src.objectOf.Seal();
    return src.rowsLetGo.empty();
}
