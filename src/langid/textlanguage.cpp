#include "langid/textlanguage.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryFile>

#include <algorithm>

#include <textcat.h>

namespace verbolo {

namespace {

// The models of the ten languages and the code each stands for; Chinese has
// one for each script.
struct Model {
    const char* file;
    const char* code;
};
constexpr Model kModels[] = {
    {"en.lm", "en"}, {"fr.lm", "fr"}, {"de.lm", "de"},      {"es.lm", "es"},      {"it.lm", "it"},
    {"pt.lm", "pt"}, {"ru.lm", "ru"}, {"zh-Hans.lm", "zh"}, {"zh-Hant.lm", "zh"}, {"ko.lm", "ko"},
    {"ja.lm", "ja"},
};

// The classifier reads no more than this much of a text: a few hundred
// characters tell a language, and the work grows with the length.
constexpr qsizetype kSampleLength = 1500;

// The library's handle over the ten models, made once; null when the models
// cannot be read.
class Classifier {
public:
    static Classifier& instance()
    {
        static Classifier classifier;
        return classifier;
    }
    ~Classifier()
    {
        if (handle_)
            textcat_Done(handle_);
    }
    // The codes the library names for UTF8, closest first; empty when it
    // names none.
    QStringList classify(const QByteArray& utf8)
    {
        QMutexLocker lock(&mutex_);
        if (!handle_)
            return {};
        const QByteArray answer(textcat_Classify(handle_, utf8.constData(), size_t(utf8.size())));
        QStringList codes;
        // "[en][fr]": each candidate between brackets; "UNKNOWN" and "SHORT" name none.
        qsizetype at = 0;
        while ((at = answer.indexOf('[', at)) >= 0) {
            const qsizetype end = answer.indexOf(']', at);
            if (end < 0)
                break;
            codes << QString::fromLatin1(answer.mid(at + 1, end - at - 1));
            at = end + 1;
        }
        return codes;
    }

private:
    Classifier()
    {
        // The library takes its list of models from a file: write one that
        // names the ten.
        QTemporaryFile list;
        if (!list.open())
            return;
        for (const Model& m : kModels)
            list.write(QByteArray(m.file) + ' ' + m.code + '\n');
        list.close();
        handle_ = special_textcat_Init(QFile::encodeName(list.fileName()).constData(), VERBOLO_TEXTCAT_MODELS);
        if (handle_)
            textcat_SetProperty(handle_, TCPROP_UTF8AWARE, TC_TRUE);
    }

    QMutex mutex_;
    void* handle_ = nullptr;
};

bool isIdeographic(char32_t c)
{
    return (c >= 0x3040 && c <= 0x30FF)      // hiragana, katakana
           || (c >= 0x3400 && c <= 0x9FFF)   // Han
           || (c >= 0xF900 && c <= 0xFAFF);  // Han compatibility
}

} // namespace

bool LongEnoughToRecognise(const QString& text)
{
    int words = 0;
    int letters = 0;
    int ideographs = 0;
    bool inWord = false;
    for (char32_t c : QStringView(text).left(kSampleLength).toUcs4()) {
        if (isIdeographic(c)) {
            ++ideographs;
            ++letters;
            inWord = false;
        } else if (QChar::isLetter(c)) {
            ++letters;
            if (!inWord)
                ++words;
            inWord = true;
        } else if (!QChar::isMark(c) && c != U'\'' && c != U'-') {
            inWord = false;
        }
    }
    return letters >= 12 && (words >= 3 || ideographs >= 6);
}

RecognisedLanguage RecogniseLanguage(const QString& text)
{
    if (!LongEnoughToRecognise(text))
        return {};
    QStringView sample = QStringView(text).left(kSampleLength);
    if (sample.size() == kSampleLength && sample.back().isHighSurrogate())
        sample.chop(1);
    QStringList codes = Classifier::instance().classify(sample.toUtf8());
    // Chinese and Japanese share the Han characters, so their models lie near
    // each other for both; kana tell them apart: a text with kana is
    // Japanese, one of Han characters alone is not.
    const bool hasKana = std::any_of(sample.begin(), sample.end(), [](QChar c) {
        return c.unicode() >= 0x3040 && c.unicode() <= 0x30FF;
    });
    codes.removeAll(hasKana ? QStringLiteral("zh") : QStringLiteral("ja"));
    if (codes.isEmpty())
        return {};
    RecognisedLanguage result;
    result.code = codes.first();
    // Both Chinese models near each other is still clearly Chinese.
    result.certainty = codes.count(result.code) == codes.size() ? LanguageCertainty::Clear
                                                                : LanguageCertainty::Unsure;
    return result;
}

} // namespace verbolo
