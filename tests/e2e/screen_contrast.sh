# Contrast of what the screen shows, for the e2e scripts: where two screenshots differ, and how
# far the most distinct pixel there stands from the colour most pixels there have (the panel).
# Sourced; needs ImageMagick's convert.

# changed_box A.png B.png: "X Y W H" of the pixels that differ between the shots (a few steps of
# noise aside), grown by two pixels; nothing when the shots are alike.
changed_box() {
    local box
    box=$(convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 6% \
        -format "%@" info: 2>/dev/null)
    case $box in
        0x0* | "") return 1 ;;
    esac
    local w=${box%%x*} rest=${box#*x}
    local h=${rest%%+*} rest2=${rest#*+}
    local x=${rest2%%+*} y=${rest2#*+}
    echo "$((x - 2)) $((y - 2)) $((w + 4)) $((h + 4))"
}

# contrast_in SHOT X Y W H: "RATIO BACKGROUND GLYPH", the WCAG contrast ratio between the colour
# most pixels of the rectangle have (the panel) and the glyph: the colour that stands out most
# from it among the six pixels that stand out most, so that one stray pixel decides nothing.
contrast_in() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 txt:- 2>/dev/null | awk '
        function hex(s,   i, v) {
            v = 0
            for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789ABCDEF", toupper(substr(s, i, 1))) - 1
            return v
        }
        function lin(c) { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
        function lum(h) { return 0.2126 * lin(hex(substr(h, 1, 2))) + 0.7152 * lin(hex(substr(h, 3, 2))) + 0.0722 * lin(hex(substr(h, 5, 2))) }
        NR > 1 && match($0, /#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]/) {
            count[substr($0, RSTART + 1, 6)]++
        }
        END {
            best = 0
            for (h in count) if (count[h] > best) { best = count[h]; bg = h }
            if (bg == "") exit 1
            lb = lum(bg)
            n = 0
            for (h in count) {
                l = lum(h)
                ratio[h] = (l > lb) ? (l + 0.05) / (lb + 0.05) : (lb + 0.05) / (l + 0.05)
                n++
            }
            # Down from the most distinct colour until six pixels are counted.
            taken = 0; glyph = bg
            while (taken < 6 && n > 0) {
                top = ""
                for (h in ratio) if (top == "" || ratio[h] > ratio[top]) top = h
                taken += count[top]; glyph = top; last = ratio[top]
                delete ratio[top]; n--
            }
            printf "%.2f #%s #%s\n", last, bg, glyph
        }'
}

# at_least RATIO MIN: true when RATIO >= MIN.
at_least() { awk -v r="$1" -v m="$2" 'BEGIN { exit !(r + 0 >= m + 0) }'; }
