#pragma once
// Adds many nodes at once to the end of a text document's two trees: the
// pieces of its text (each a stretch of the text buffer in one char format)
// and its blocks. Each tree is a red-black tree whose nodes know the size
// of their left subtree; inserting nodes one by one walks it from the root
// and back for each. Here the new nodes are built into a balanced tree of
// their own and joined to the document's tree at its right edge, which
// walks it only once for all of them. The trees end as one-by-one insertion
// would leave them in content and order (their shape may differ, as any
// balanced shape serves), with every size and colour rule kept.
//
// Only textappender.cpp uses it: it reaches into QtGui's private text
// document interface, in the exact Qt version the program is built with.

#include <QtGui/private/qtextdocument_p.h>

#include <vector>

namespace verbolo {

// A piece of the document's text: SIZE characters of the text buffer from
// STRINGPOSITION, in the char format numbered FORMAT.
struct FragmentNode {
    int size;
    int format;
    int stringPosition;
};

// A block: SIZE characters with the paragraph separator that ends it, in the
// block format numbered FORMAT, made at document revision REVISION.
struct BlockNode {
    int size;
    int format;
    int revision;
};

// Adds NODES, in order, after the last piece of MAP.
void AppendFragments(QTextDocumentPrivate::FragmentMap& map, const std::vector<FragmentNode>& nodes);
// Makes BLOCK of MAP SIZE characters long and adds NODES, in order, after
// the last block. BLOCK's layout is not told: the edit that changed the
// block's text before must have told it (as inserting text does).
void ResizeAndAppendBlocks(QTextDocumentPrivate::BlockMap& map, uint block, int size,
                           const std::vector<BlockNode>& nodes);

} // namespace verbolo
