/*
 * Parses the body of a SOAP 1.1 answer and pulls out either the fault text or one returned value.
 * Answer reads the XML once, checks the envelope, and remembers the body and its first Fault
 * entry. response() then picks the operation's element, and resolve() follows href="#id" links
 * through an id index built on the first reference. The three public functions each build an
 * Answer, turn a fault into SoapError::Fault, and report every unreadable shape through bad();
 * only IsSoapFault swallows those errors.
 */
#include "core/soap/soapanswer.h"

#include "core/soap/soapenvelope.h"
#include "core/soap/soaperror.h"
#include "core/xml/xmltree.h"

#include <QHash>

namespace verbolo {

namespace {

// Every reading failure ends here, so callers see one error kind, SoapError::Answer, with the
// reason placed into the sentence, e.g. "...could not be read: the envelope has no body."
[[noreturn]] void bad(const QString& what)
{
    throw SoapError(SoapError::Answer, QStringLiteral("The answer of the translation service could not be read: %1.").arg(what));
}

// Accepts only "true" or "1" after trimming; any other spelling, including "TRUE", counts as
// false.
bool isTrue(const QString& v)
{
    const QString t = v.trimmed();
    return t == QLatin1String("true") || t == QLatin1String("1");
}

// The nil attribute is recognised under any of three XML Schema instance namespaces, so answers
// typed with older schema versions read the same as 2001 ones.
bool isSchemaInstance(const QString& ns)
{
    return ns == QLatin1String("http://www.w3.org/2001/XMLSchema-instance")
        || ns == QLatin1String("http://www.w3.org/2000/10/XMLSchema-instance")
        || ns == QLatin1String("http://www.w3.org/1999/XMLSchema-instance");
}

class Answer {
public:
    // Throws on unparsable XML, on a root that is not a SOAP 1.1 Envelope, or on a missing Body.
    // Only the first Fault entry is kept; a body without one leaves fault_ null, which callers
    // test before reading a value.
    explicit Answer(const QByteArray& data)
    {
        QString error;
        if (!ReadXmlTree(data, doc_, &error))
            bad(error);
        const XmlElement& env = *doc_.root;
        if (env.name != QLatin1String("Envelope") || env.ns != soapns::Envelope)
            bad(QStringLiteral("it is not a SOAP 1.1 envelope"));
        body_ = env.child(QStringLiteral("Body"), &soapns::Envelope);
        if (!body_)
            bad(QStringLiteral("the envelope has no body"));
        for (const auto& c : body_->children) {
            if (c->name == QLatin1String("Fault") && c->ns == soapns::Envelope) {
                fault_ = c.get();
                break;
            }
        }
    }

    const XmlElement* fault() const { return fault_; }

    // Call only when fault() is non-null. An empty or missing faultstring falls back to a sentence
    // built from faultcode: a code "Server" gives "The translation service reported a fault
    // (Server) without a description.", and no code drops the parenthesis.
    QString faultString() const
    {
        const XmlElement* s = fault_->child(QStringLiteral("faultstring"));
        QString text = s ? s->text.trimmed() : QString();
        if (text.isEmpty()) {
            const XmlElement* code = fault_->child(QStringLiteral("faultcode"));
            text = QStringLiteral("The translation service reported a fault%1 without a description.")
                       .arg(code && !code->text.trimmed().isEmpty()
                                ? QStringLiteral(" (%1)").arg(code->text.trimmed())
                                : QString());
        }
        return text;
    }

    // The operation's response element: the first body entry that is not a
    // multi-reference element.
    const XmlElement& response() const
    {
        const XmlElement* first = nullptr;
        for (const auto& c : body_->children) {
            const XmlAttribute* root = c->attribute(QStringLiteral("root"), soapns::Encoding);
            const bool notRoot = root && root->value.trimmed() == QLatin1String("0");
            if (!notRoot && !c->anyAttribute(QStringLiteral("id"))) {
                first = c.get();
                break;
            }
        }
        // When every entry is marked as a multi-reference value, the first entry is taken anyway;
        // only an empty body throws.
        if (!first && !body_->children.empty())
            first = body_->children.front().get();
        if (!first)
            bad(QStringLiteral("the body is empty"));
        return *first;
    }

    // Follows href="#id" references to the element they name.
    const XmlElement& resolve(const XmlElement& e)
    {
        const XmlElement* at = &e;
        // At most 16 hops are followed, so a chain that returns to an element already visited ends
        // in the loop error instead of spinning. Only same-document references starting with '#'
        // are accepted.
        for (int hops = 0; hops < 16; ++hops) {
            const XmlAttribute* href = at->attribute(QStringLiteral("href"));
            if (!href)
                return *at;
            const QString ref = href->value.trimmed();
            if (!ref.startsWith(QLatin1Char('#')))
                bad(QStringLiteral("the reference \"%1\" points outside the answer").arg(ref));
            // The id index is built on the first reference only, so answers without href never
            // walk the whole tree.
            indexIds();
            const XmlElement* target = ids_.value(ref.mid(1));
            if (!target)
                bad(QStringLiteral("the reference \"%1\" names no element").arg(ref));
            at = target;
        }
        bad(QStringLiteral("the references form a loop"));
    }

    QString textOf(const XmlElement& e)
    {
        const XmlElement& v = resolve(e);
        // An xsi:nil="true" value reads as an empty string rather than an error; any child element
        // means a structure, which cannot be returned as text.
        for (const XmlAttribute& a : v.attributes)
            if (a.name == QLatin1String("nil") && isSchemaInstance(a.ns) && isTrue(a.value))
                return QString();
        if (!v.children.empty())
            bad(QStringLiteral("the value \"%1\" is a structure where a text was expected").arg(v.name));
        return v.text;
    }

    const XmlElement* findField(const XmlElement& structure, const QString& field)
    {
        // The structure itself may be an href to a multi-reference element, so it is resolved
        // before its field is looked up; the field's own href is resolved later by textOf.
        const XmlElement& s = resolve(structure);
        return s.child(field);
    }

private:
    // Indexes every element with an id anywhere in the document, keyed by the trimmed id; when two
    // elements share an id, the one this depth-first walk reaches first keeps it.
    void indexIds()
    {
        if (indexed_)
            return;
        indexed_ = true;
        std::vector<const XmlElement*> stack{doc_.root.get()};
        while (!stack.empty()) {
            const XmlElement* e = stack.back();
            stack.pop_back();
            if (const XmlAttribute* id = e->attribute(QStringLiteral("id")))
                if (!ids_.contains(id->value.trimmed()))
                    ids_.insert(id->value.trimmed(), e);
            for (const auto& c : e->children)
                stack.push_back(c.get());
        }
    }

    XmlDocument doc_;
    const XmlElement* body_ = nullptr;
    const XmlElement* fault_ = nullptr;
    QHash<QString, const XmlElement*> ids_;
    bool indexed_ = false;
};

} // namespace

// Any parse or envelope failure yields false rather than an exception, so a non-SOAP error page is
// not taken for a fault; FAULTSTRING is left untouched then.
bool IsSoapFault(const QByteArray& answer, QString* faultString)
{
    try {
        Answer a(answer);
        if (!a.fault())
            return false;
        if (faultString)
            *faultString = a.faultString();
        return true;
    } catch (const SoapError&) {
        return false;
    }
}

QString ReadStringAnswer(const QByteArray& data)
{
    Answer a(data);
    if (a.fault())
        throw SoapError(SoapError::Fault, a.faultString());
    const XmlElement& response = a.response();
    if (response.children.empty())
        bad(QStringLiteral("the response \"%1\" returns no value").arg(response.name));
    // Only the first child of the response element is read; any further return values are ignored.
    return a.textOf(*response.children.front());
}

QString ReadStructFieldAnswer(const QByteArray& data, const QString& field)
{
    Answer a(data);
    if (a.fault())
        throw SoapError(SoapError::Fault, a.faultString());
    const XmlElement& response = a.response();
    // The structure is the response's first value; some services put its
    // fields straight into the response element.
    const XmlElement* value = nullptr;
    if (!response.children.empty())
        value = a.findField(*response.children.front(), field);
    if (!value)
        value = response.child(field);
    if (!value)
        bad(QStringLiteral("the response \"%1\" has no \"%2\"").arg(response.name, field));
    return a.textOf(*value);
}

} // namespace verbolo
