#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/: small
# valid inputs of each kind (blocks, fragments, URLs, hives, signatures made by
# minisign with the sandbox's test key) and a few near misses. Deterministic:
# running it again rewrites the same files. Fields of one input are separated
# by NUL bytes (see FuzzSupport.h).
set -euo pipefail
cd "$(dirname "$0")/.."
out=fuzz/corpus
rm -rf "$out"
mkdir -p "$out"/{cobranding,ad_fragment,request_url,agreement_text,hit_url,registry,signature,window_message,command_line}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seed() { # seed TARGET NAME: the bytes on stdin become one seed
  cat >"$out/$1/$2"
}

# --- co-branding block: "0" and a setup file, or "1" and the tool's fields
marker='@CobrandingCheckPoint@'
logo_b64='iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=='
body="<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<cobranding>
  <company_name>Partner Ltd</company_name>
  <cobrand_id>P-1001</cobrand_id>
  <company_url>https://partner.example/</company_url>
  <files>
    <about_logo>
${logo_b64:0:40}
${logo_b64:40}
    </about_logo>
  </files>
</cobranding>"
image() { printf '\177ELF\2\1\1'; head -c "$1" /dev/zero | tr '\0' 'x'; printf '%s' "$marker"; printf '@@ stray @ signs @'; }
{ printf 0; image 200; printf '%s%s%s' "$marker" "$body" "$marker"; } | seed cobranding block
{ printf 0; image 1100; printf '%s%s%s' "$marker" "$body" "$marker"; } | seed cobranding block-across-windows
{ printf 0; image 300; } | seed cobranding no-block
{ printf 0; image 50; printf '%s<cobranding><company_name>Old</company_name></cobranding>%s' "$marker" "$marker"
  printf '%s%s%s' "$marker" "$body" "$marker"; } | seed cobranding two-blocks
{ printf 0; image 20; printf '%s<?xml version="1.0" encoding="ISO-8859-1"?><cobranding><cobrand_id>7</cobrand_id><company_name>\351t\351</company_name><other/></cobranding>%s' "$marker" "$marker"; } |
  seed cobranding latin1-body
{ printf 0; printf '%s<Cobranding><company_name>x</company_name></Cobranding>%s' "$marker" "$marker"; } | seed cobranding wrong-root
# "2" puts the border between the search's last two reads 12 bytes before the
# end (inside the closing marker); "\226" 37 bytes before it (inside the opening one).
{ printf 2; image 100; printf '%s%s%s' "$marker" "$body" "$marker"; } | seed cobranding closing-marker-across-reads
{ printf '\226'; image 100; printf '%s<cobranding/>%s' "$marker" "$marker"; } | seed cobranding opening-marker-across-reads
{ printf 1; image 40; printf '\0Partner Ltd\0P-1001\0https://partner.example/\0'; printf '%s' "$logo_b64" | base64 -d; } |
  seed cobranding tool-round-trip
{ printf 1; image 10; printf '\0  Blanks & <Markup>\0id\0\0'; } | seed cobranding tool-no-logo

# --- ad fragment: the zone's HTML, and FindFirst's text, needle and start
printf '%s' "<a href='http://ads.example/www/delivery/ck.php?oaparams=2__bannerid=7__zoneid=43__cb=5f1d__oadest=https%3A%2F%2Fpartner.example%2F' target='_blank'><img src='http://ads.example/www/images/7a1c.png' width='468' height='60' alt='' title='' border='0' /></a><div id='beacon_5f1d' style='position: absolute; left: 0px; top: 0px; visibility: hidden;'><img src='http://ads.example/www/delivery/lg.php?bannerid=7&amp;campaignid=3&amp;zoneid=43&amp;loc=1&amp;cb=5f1d' width='0' height='0' alt='' style='width: 0px; height: 0px;' /></div>" |
  seed ad_fragment openx
printf '%s' "<a href='https://partner.example/'><img src='http://ads.example/b.png'></a>" | seed ad_fragment one-picture
printf '%s' "<img src='a'><a href='x'><img src='b'><img src='a'>" | seed ad_fragment picture-text-earlier
printf 'aaaaaaaaab\0aaab\0\003' | seed ad_fragment find-first

# --- request URL
for url in 'http://127.0.0.1:8080/download/Tillwright_Setup.exe' 'https://user:pa:ss@dl.example:8443/a/b?x=1&y=2' \
  'https://dl.example' 'http://dl.example?query-without-path' 'https://[::1]/v6' 'HTTPS://Host.example:0/p' \
  'http://h.example/a b/%41?q=\xc3\xa4 #frag' 'ftp://x@y@z:21/'; do
  printf "%b" "$url" | seed request_url "$(printf '%s' "$url" | md5sum | cut -c1-12)"
done

# --- agreement text: a page, or text, pattern and replacement
printf 'one<br/> two<p>three</p>' | seed agreement_text three-lines
printf 'A<br/>B &amp; <b>C</b>\r\n\344' | seed agreement_text other-tags
printf 'aaaaa\0aa\0b' | seed agreement_text replace-overlap
printf 'text\0\0x' | seed agreement_text empty-pattern

# --- hit URL: "0" and UTF-8, or "1" and UTF-16 units
printf '0http://www.google-analytics.com/collect?v=1&tid=UA-1-1&cid=abc&t=event&uid=abc&aid=&an=Corvane Quayline mini-installer [ver. 1.2.3 (Build: 4)]&av=&ec=&ea=atOpen&el=Mini Installer&ev=1' |
  seed hit_url event
printf '0http://www.google-analytics.com/collect?v=1&t=exception&exd=EAccessViolation at 0x1F: "\303\244\342\202\254\360\237\230\200" +50%% <x>&exf=1' |
  seed hit_url exception
printf '0http://h/p+a th*/\177?q=\302\200+\303\277' | seed hit_url ranges
{ printf 1; printf 'h\0t\0t\0p\0:\0/\0/\0h\0/\0a\0?\0\000\330x\0\075\330\000\336'; } | seed hit_url utf16-surrogates

# --- registry hive: key, value name, value, hive file
key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\{6A3F1C2E-9B7D-4E58-A0C4-3D2B8F71E965}_is1'
hive() {
  sed 's/$/\r/' <<HIVE
Windows Registry Editor Version 5.00

[$key]
"Inno Setup: App Path"="C:\\\\Program Files\\\\Tillwright"
"DisplayVersion"="2.5.1"
"EstimatedSize"=dword:00001000
@="default \\"quoted\\""

[HKEY_LOCAL_MACHINE\SOFTWARE\Other]
"Inno Setup: App Path"="elsewhere"
HIVE
}
{ printf '%s\0Inno Setup: App Path\0/opt/tillwright\0' "$key"; hive; } | seed registry replace-value
{ printf '%s\0New Value\0with "quotes" and \\\0' 'hkey_local_machine\software\other'; hive; } | seed registry add-value
printf 'HKEY_LOCAL_MACHINE\\New\0\0default\0' | seed registry no-file
{ printf 'K\0N\0V\0'; printf 'not a hive\n[K]\n'; } | seed registry not-a-hive
{ printf '%s\0DisplayVersion\0%s\0' "$key" 2.6; printf '\377\376'; hive | iconv -f UTF-8 -t UTF-16LE; } |
  seed registry utf16-hive

# --- signature: key lines, the .minisig file, the package
pub=$(sed -n 2p tools/sandbox/keys/sandbox.pub)
other='RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3'
printf 'Tillwright setup package\n' >"$work/package"
minisign -S -s tools/sandbox/keys/sandbox.key -m "$work/package" -x "$work/prehashed.minisig" \
  -t 'Tillwright 2.5.1' </dev/null >/dev/null
minisign -S -l -s tools/sandbox/keys/sandbox.key -m "$work/package" -x "$work/legacy.minisig" \
  -t 'legacy form' </dev/null >/dev/null
{ printf '%s\0' "$pub"; cat "$work/prehashed.minisig"; printf '\0'; cat "$work/package"; } | seed signature prehashed
{ printf ' %s ; %s\0' "$other" "$pub"; cat "$work/legacy.minisig"; printf '\0'; cat "$work/package"; } | seed signature legacy-two-keys
{ printf '%s\0' "$pub"; sed 's/$/\r/' "$work/prehashed.minisig"; printf '\0'; cat "$work/package"; } | seed signature crlf
{ printf '%s\0' "$other"; cat "$work/prehashed.minisig"; printf '\0'; cat "$work/package"; } | seed signature unknown-key

# --- window messages: a length byte and that many bytes, per datagram
msg='\265\004\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'  # 1221, wParam 0, lParam 0
printf "\024$msg" | seed window_message one-message
printf "\025${msg}x\023\265\004\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\000\024$msg" | seed window_message around-noise
printf "\377$msg$msg" | seed window_message oversized

# --- command line: the arguments, program first
printf 'QuaylineManagerSetup\0/update\0http://127.0.0.1:8080/download/Tillwright_Setup.exe\0002.5.1\00012345' |
  seed command_line update
printf 'QuaylineManagerSetup\0/UPDATE2\0u\0UnKnown\0-9223372036854775808' | seed command_line update-limits
printf 'QuaylineManagerSetup\0/update\0u\0\0+0x10' | seed command_line not-a-number
printf 'QuaylineManagerSetup\0/update\0u\0001.0' | seed command_line three-arguments
echo "seeds written to $out"
