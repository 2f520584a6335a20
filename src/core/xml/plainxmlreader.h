#pragma once
// The two readers behind ReadXmlTree. The plain reader takes the documents
// the services and the client usually exchange (UTF-8, elements, attributes,
// namespaces, text with the predefined entities and character references)
// in one pass over the text, several times faster than the stream reader.
// It takes only documents it has checked to be well-formed, and builds the
// same tree as the stream reader, null and empty texts alike. Anything else
// (comments, processing instructions, CDATA sections, a document type,
// another encoding, a carriage return, a name beyond ASCII, any error, a
// limit reached) it declines, leaving DOC empty, and the stream reader
// reads the document and words the errors. Apart here for the tests, which
// compare the two.

#include "core/xml/xmltree.h"

namespace verbolo {

// Reads DATA into DOC when the plain reader takes it; false otherwise.
bool ReadPlainXmlTree(const QByteArray& data, XmlDocument& doc, const XmlLimits& limits = {});

// Reads DATA with QXmlStreamReader (what ReadXmlTree falls back to).
bool ReadXmlTreeWithStreamReader(const QByteArray& data, XmlDocument& doc, XmlReadError* error,
                                 const XmlLimits& limits = {});

} // namespace verbolo
