<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Tscreenconfig</name>
    <message>
        <source>Bildschirmschoner-Einstellungen</source>
        <translation>Screen Saver Settings</translation>
    </message>
    <message>
        <source>Text, der am oberen Rand des Bildschirms angezeigt wird:</source>
        <translation>Text shown at the top of the screen:</translation>
    </message>
    <message>
        <source>Zeitversatz der eingestellten Computerzeit:</source>
        <translation>Offsets from the computer&apos;s clock:</translation>
    </message>
    <message>
        <source>Differenz Lokalzeit-Computerzeit:</source>
        <translation>Local time minus computer time:</translation>
    </message>
    <message>
        <source>Differenz UTC-Computerzeit:</source>
        <translation>UTC minus computer time:</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Abbruch</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>auto</translation>
    </message>
</context>
</TS>
