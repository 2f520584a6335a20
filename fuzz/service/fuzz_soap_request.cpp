// A SOAP request as the service reads it: the envelope, the operation, its
// references and its string parameters.
#include "service/soap/soaprequest.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace verbolo::service;
    try {
        const SoapRequest req = SoapRequest::read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        const verbolo::XmlElement& op = req.operation();
        for (const auto& child : op.children) {
            try {
                const verbolo::XmlElement& value = req.resolve(*child);
                for (const auto& field : value.children)
                    (void)req.stringParameter(value, field->name);
                (void)req.stringParameter(op, child->name);
            } catch (const SoapFault&) {
            }
        }
    } catch (const SoapFault&) {
    }
    return 0;
}
