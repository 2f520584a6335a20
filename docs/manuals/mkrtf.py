# Writes the two user's guides as RTF (code page 1252), from a small markup:
# "# " heading 1, "## " heading 2, "- " bullet, "1. " numbered, "| " code line,
# blank line = paragraph break.
import sys

def esc(s):
    out = []
    for ch in s:
        o = ord(ch)
        if ch in '\\{}':
            out.append('\\' + ch)
        elif o < 128:
            out.append(ch)
        else:
            b = ch.encode('cp1252')
            out.append("\\'%02x" % b[0])
    return ''.join(out)

def inline(s):
    # **bold** and `code`
    res = ''
    i = 0
    while i < len(s):
        if s.startswith('**', i):
            j = s.index('**', i + 2)
            res += '{\\b ' + esc(s[i+2:j]) + '}'
            i = j + 2
        elif s[i] == '`':
            j = s.index('`', i + 1)
            res += '{\\f1 ' + esc(s[i+1:j]) + '}'
            i = j + 1
        else:
            j = i
            while j < len(s) and not s.startswith('**', j) and s[j] != '`':
                j += 1
            res += esc(s[i:j])
            i = j
    return res

def convert(src, title_lang):
    lines = src.strip('\n').split('\n')
    body = []
    para = []
    def flush():
        if para:
            body.append('\\pard\\sa120\\sl276\\slmult1\\fs21 ' + inline(' '.join(para)) + '\\par')
            para.clear()
    first = True
    for line in lines:
        if line.startswith('# '):
            flush()
            body.append('\\pard\\sb120\\sa240\\qc\\b\\fs40\\cf1 ' + inline(line[2:]) + '\\b0\\cf0\\par')
        elif line.startswith('## '):
            flush()
            body.append('\\pard\\keepn\\sb240\\sa120\\b\\fs28\\cf1 ' + inline(line[3:]) + '\\b0\\cf0\\par')
        elif line.startswith('- '):
            flush()
            body.append('\\pard\\fi-284\\li568\\tx568\\sa60\\fs21 \\bullet\\tab ' + inline(line[2:]) + '\\par')
        elif len(line) > 2 and line[0].isdigit() and line[1:3] == '. ':
            flush()
            body.append('\\pard\\fi-284\\li568\\tx568\\sa60\\fs21 ' + line[0] + '.\\tab ' + inline(line[3:]) + '\\par')
        elif line.startswith('| ') or line == '|':
            flush()
            body.append('\\pard\\li568\\sa0\\f1\\fs19 ' + esc(line[2:]) + '\\f0\\par')
        elif not line.strip():
            flush()
        else:
            para.append(line.strip())
    flush()
    head = ('{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang%s\n'
            '{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fmodern\\fcharset0 Courier New;}}\n'
            '{\\colortbl;\\red0\\green128\\blue128;}\n'
            '{\\info{\\title %s}{\\author Verbolo}}\n'
            '\\paperw11906\\paperh16838\\margl1418\\margr1418\\margt1418\\margb1418\n'
            '\\f0\\fs21\n') % (title_lang[1], esc(title_lang[0]))
    return head + '\n'.join(body) + '\n}\n'

src = open(sys.argv[1], encoding='utf-8').read()
title = src.split('\n', 1)[0][2:]
lang = sys.argv[3]
data = convert(src, (title, lang))
open(sys.argv[2], 'w', encoding='ascii', newline='\r\n').write(data)
