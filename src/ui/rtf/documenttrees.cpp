#include "ui/rtf/documenttrees.h"

#include <algorithm>
#include <bit>

namespace verbolo {

namespace {

// The trees keep their storage, node allocation and balancing to
// themselves. An explicit instantiation may name private members, so these
// tags reach them: each Reach(Tag) returns the pointer to one member.
template <typename Tag, typename Tag::type Member>
struct Expose {
    friend typename Tag::type Reach(Tag) { return Member; }
};

#define VERBOLO_REACH(TAG, TYPE, MEMBER)                                          \
    struct TAG {                                                                  \
        using type = TYPE;                                                        \
        friend type Reach(TAG);                                                   \
    };                                                                            \
    template struct Expose<TAG, MEMBER>;

VERBOLO_REACH(FragmentStore,
              QFragmentMapData<QTextFragmentData> QFragmentMap<QTextFragmentData>::*,
              &QFragmentMap<QTextFragmentData>::data)
VERBOLO_REACH(FragmentCreate, uint (QFragmentMapData<QTextFragmentData>::*)(),
              &QFragmentMapData<QTextFragmentData>::createFragment)
VERBOLO_REACH(FragmentRebalance, void (QFragmentMapData<QTextFragmentData>::*)(uint),
              &QFragmentMapData<QTextFragmentData>::rebalance)
VERBOLO_REACH(BlockStore, QFragmentMapData<QTextBlockData> QFragmentMap<QTextBlockData>::*,
              &QFragmentMap<QTextBlockData>::data)
VERBOLO_REACH(BlockCreate, uint (QFragmentMapData<QTextBlockData>::*)(),
              &QFragmentMapData<QTextBlockData>::createFragment)
VERBOLO_REACH(BlockRebalance, void (QFragmentMapData<QTextBlockData>::*)(uint),
              &QFragmentMapData<QTextBlockData>::rebalance)
#undef VERBOLO_REACH

template <class Fragment>
struct Private;
template <>
struct Private<QTextFragmentData> {
    using Store = FragmentStore;
    using Create = FragmentCreate;
    using Rebalance = FragmentRebalance;
};
template <>
struct Private<QTextBlockData> {
    using Store = BlockStore;
    using Create = BlockCreate;
    using Rebalance = BlockRebalance;
};

// The trees' colours, as they number them.
constexpr quint32 kRed = 0;
constexpr quint32 kBlack = 1;

template <class Fragment>
class Appender {
public:
    static constexpr int kFields = Fragment::size_array_max;
    using Data = QFragmentMapData<Fragment>;

    explicit Appender(QFragmentMap<Fragment>& map) : d_(map.*Reach(typename Private<Fragment>::Store{})) {}

    // A new node, which FILL gives its sizes and data.
    template <typename Fill>
    uint create(Fill fill)
    {
        const uint x = (d_.*Reach(typename Private<Fragment>::Create{}))();
        fill(d_.F(x));
        return x;
    }

    // Puts NODES, in order, after the tree's last node. Each turn joins as
    // many as make a tree no taller, in black nodes, than the document's.
    void append(const std::vector<uint>& nodes)
    {
        for (std::size_t next = 0; next < nodes.size();) {
            const int height = blackHeight(d_.root());
            const std::size_t most = height >= 40 ? nodes.size() : (std::size_t(1) << (height + 1)) - 2;
            const std::size_t count = std::min(nodes.size() - next - 1, most);
            // A tree of COUNT nodes, halved at every level, fills all its
            // levels but the last; that last one is red, so that every path
            // holds FULL black nodes.
            const int full = std::bit_width(count + 1) - 1;
            const int redDepth = ((count + 1) & count) == 0 ? -1 : full + 1;
            quint32 total[kFields];
            const uint tree = build(nodes.data() + next + 1, count, 1, redDepth, total);
            join(nodes[next], tree, full);
            next += count + 1;
        }
    }

    // Makes node X SIZE long, without telling what it stands for.
    void resize(uint x, int size) { d_.setSize(x, size); }

private:
    // The number of black nodes on each path from X down.
    int blackHeight(uint x) const
    {
        int h = 0;
        for (; x; x = d_.F(x).right)
            h += d_.F(x).color == kBlack;
        return h;
    }

    // Links COUNT NODES into a tree whose root is at DEPTH and returns that
    // root; TOTAL gets the sizes of all of them.
    uint build(const uint* nodes, std::size_t count, int depth, int redDepth, quint32* total)
    {
        if (count == 0) {
            std::fill(total, total + kFields, 0u);
            return 0;
        }
        const std::size_t half = count / 2;
        const uint x = nodes[half];
        quint32 left[kFields], right[kFields];
        const uint l = build(nodes, half, depth + 1, redDepth, left);
        const uint r = build(nodes + half + 1, count - half - 1, depth + 1, redDepth, right);
        Fragment& f = d_.F(x);
        f.parent = 0;
        f.left = l;
        f.right = r;
        f.color = depth == redDepth ? kRed : kBlack;
        if (l)
            d_.F(l).parent = x;
        if (r)
            d_.F(r).parent = x;
        for (int i = 0; i < kFields; ++i) {
            f.size_left_array[i] = left[i];
            total[i] = left[i] + f.size_array[i] + right[i];
        }
        return x;
    }

    // Joins node K and then TREE, whose paths hold HEIGHT black nodes (no
    // more than the document tree's), to the right of the document tree:
    // K takes the place of the highest black node on the tree's right edge
    // whose paths hold as many, which becomes K's left subtree, with TREE as
    // K's right; K is red, and the tree is balanced again from K upwards.
    void join(uint k, uint tree, int height)
    {
        uint parent = 0;
        uint c = d_.root();
        int h = blackHeight(c);
        while (c && (d_.F(c).color == kRed || h > height)) {
            h -= d_.F(c).color == kBlack;
            parent = c;
            c = d_.F(c).right;
        }
        Fragment& n = d_.F(k);
        for (int i = 0; i < kFields; ++i) {
            quint32 size = 0;
            for (uint x = c; x; x = d_.F(x).right)
                size += d_.F(x).size_left_array[i] + d_.F(x).size_array[i];
            n.size_left_array[i] = size;
        }
        n.parent = parent;
        n.left = c;
        n.right = tree;
        if (c)
            d_.F(c).parent = k;
        if (tree)
            d_.F(tree).parent = k;
        if (parent)
            d_.F(parent).right = k;
        else
            d_.head->root = k;
        (d_.*Reach(typename Private<Fragment>::Rebalance{}))(k);
    }

    Data& d_;
};

} // namespace

void AppendFragments(QTextDocumentPrivate::FragmentMap& map, const std::vector<FragmentNode>& nodes)
{
    Appender<QTextFragmentData> appender(map);
    std::vector<uint> made;
    made.reserve(nodes.size());
    for (const FragmentNode& node : nodes)
        made.push_back(appender.create([&node](QTextFragmentData& f) {
            f.initialize();
            f.size_array[0] = quint32(node.size);
            f.format = node.format;
            f.stringPosition = node.stringPosition;
        }));
    appender.append(made);
}

void ResizeAndAppendBlocks(QTextDocumentPrivate::BlockMap& map, uint block, int size,
                           const std::vector<BlockNode>& nodes)
{
    Appender<QTextBlockData> appender(map);
    appender.resize(block, size);
    std::vector<uint> made;
    made.reserve(nodes.size());
    for (const BlockNode& node : nodes)
        made.push_back(appender.create([&node](QTextBlockData& b) {
            b.initialize();
            b.size_array[0] = quint32(node.size);
            b.size_array[1] = 1;   // one block
            b.size_array[2] = 1;   // of one line until it is laid out
            b.format = node.format;
            b.revision = node.revision;
        }));
    appender.append(made);
}

} // namespace verbolo
