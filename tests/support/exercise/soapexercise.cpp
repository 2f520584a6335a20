/*
 * Feeds the same bytes to the service description reader and to both SOAP answer readers, then
 * checks each outcome against the input. A result must agree with itself and with the names asked
 * for, and a failure must be a SoapError of the kind that reader throws. Only SoapError is caught,
 * so any other exception leaves the function.
 */
#include "exercise/soapexercise.h"

#include "core/soap/soapanswer.h"
#include "core/soap/soaperror.h"
#include "core/soap/wsdlreader.h"

namespace verbolo {

bool ExerciseDescriptionReader(const QByteArray& bytes)
{
    // Three service and port name pairs; the reader is tried with each, so one input is checked
    // both as a match and as a miss for the other pairs.
    const char* const names[][2] = {{"BabelFish", "BabelFishPort"}, {"translate", "Port"},
                                    {"BabelFishService", "BabelFishPort"}};
    for (const auto& n : names) {
        try {
            const PortDescription p = ReadServiceDescription(bytes, QString::fromLatin1(n[0]), QString::fromLatin1(n[1]));
            // A port that was found has an address and its own names.
            if (p.endpoint.isEmpty() || p.serviceName != QLatin1String(n[0]) || p.portName != QLatin1String(n[1]))
                return false;
            for (const OperationBinding& op : p.operations)
                if (op.name.isEmpty() || op.endpoint != p.endpoint || p.find(op.name) == nullptr)
                    return false;
        } catch (const SoapError& e) {
            if (e.kind() != SoapError::Description || e.message().isEmpty())
                return false;
        }
    }
    return true;
}

bool ExerciseAnswerReader(const QByteArray& bytes)
{
    bool fault = false;
    QString faultText;
    fault = IsSoapFault(bytes, &faultText);
    // IsSoapFault decides first, and both readers must agree with it: on a fault they throw Fault
    // with the same text; otherwise they return a value or throw Answer with a message.
    for (int reader = 0; reader < 2; ++reader) {
        try {
            if (reader == 0)
                ReadStringAnswer(bytes);
            else
                ReadStructFieldAnswer(bytes, QStringLiteral("text"));
            if (fault)
                return false;  // a fault never reads as a value
        } catch (const SoapError& e) {
            if (e.kind() == SoapError::Fault) {
                if (!fault || e.message() != faultText)
                    return false;
            } else if (e.kind() != SoapError::Answer || fault || e.message().isEmpty()) {
                return false;
            }
        }
    }
    return true;
}

} // namespace verbolo
