// The language file over three places in any state: the reader takes only the
// first existing file and never reads past what it holds, and a choice saved
// is reported as saved exactly when the reader then comes to it.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "presets/language_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Per place: bit 0 exists, bit 1 cannot be read, bit 2 cannot be written or removed.
struct FuzzPlaces final : kestra::LanguageFileSystem {
    std::map<std::wstring, Bytes> files;
    std::map<std::wstring, int> flags;

    bool Exists(const std::wstring& p) const override { return files.count(p) != 0; }
    std::optional<Bytes> ReadHead(const std::wstring& p, size_t max) const override
    {
        const auto at = files.find(p);
        if (at == files.end() || (flags.at(p) & 2)) return std::nullopt;
        if (max > at->second.size()) max = at->second.size();
        return Bytes(at->second.begin(), at->second.begin() + static_cast<long>(max));
    }
    bool Write(const std::wstring& p, const Bytes& bytes) override
    {
        if (flags.at(p) & 4) return false;
        files[p] = bytes;
        flags[p] &= ~2;
        return true;
    }
    bool Remove(const std::wstring& p) override
    {
        if (flags.at(p) & 4) return false;
        return files.erase(p) != 0;
    }
};

const std::vector<std::wstring> PLACES = {L"C:\\DspLanguage.ini", L"D:\\DspLanguage.ini", L"DspLanguage.ini"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6) return 0;
    FuzzPlaces fs;
    const int selection = data[3] % 7;
    const uint16_t system = static_cast<uint16_t>(data[4] | (data[5] << 8));
    size_t at = 6;
    for (size_t i = 0; i < PLACES.size(); ++i) {
        fs.flags[PLACES[i]] = data[i] & 7;
        // Each file takes a length byte and that many bytes of what is left.
        size_t n = at < size ? data[at++] : 0;
        if (n > size - at) n = size - at;
        if (data[i] & 1) fs.files[PLACES[i]] = Bytes(data + at, data + at + n);
        at += n;
    }

    const kestra::LanguageChoice read = kestra::ChooseUiLanguage(fs, PLACES, system);
    const std::wstring* first = nullptr;
    for (const std::wstring& p : PLACES)
        if (!first && fs.Exists(p)) first = &p;
    if (!first || (fs.flags[*first] & 2)) {
        if (read.languageIndex != 0 || read.langId != kestra::LanguageForSystem(system)) std::abort();
    } else {
        const Bytes& f = fs.files[*first];
        const uint16_t id = static_cast<uint16_t>((f.size() > 0 ? f[0] : 0) | (f.size() > 1 ? f[1] << 8 : 0));
        if (read.langId != id || read.languageIndex < 1 || read.languageIndex > 5) std::abort();
    }

    const bool saved = kestra::SaveLanguageChoice(fs, PLACES, selection);
    const kestra::LanguageChoice next = kestra::ChooseUiLanguage(fs, PLACES, system);
    bool anyFile = false;
    for (const std::wstring& p : PLACES) anyFile = anyFile || fs.Exists(p);
    const bool holds = selection == 0 ? !anyFile
                                      : next.languageIndex != 0 && next.langId == kestra::LanguageIdOfSelection(selection);
    if (saved != holds) std::abort();
    return 0;
}
