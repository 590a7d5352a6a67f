// Shotcut lists a filter only with a folder like this one beside its own.
// The parameter is frei0r's first, saved as "0" in every MLT project; its
// value stays frei0r's 0..1, the panel shows degrees.
import QtQuick 2.0
import org.shotcut.qml 1.0

Metadata {
    type: Metadata.Filter
    name: qsTr('Quenlor')
    keywords: qsTr('hue rotate colour color correction chroma', 'search keywords for the Quenlor video filter') + ' quenlor hue'
    objectName: 'quenlor'
    mlt_service: 'frei0r.quenlor'
    qml: 'ui.qml'

    keyframes {
        allowAnimateIn: true
        allowAnimateOut: true
        simpleProperties: ['0']
        parameters: [
            Parameter {
                name: qsTr('Correction angle')
                property: '0'
                isCurve: true
                minimum: 0
                maximum: 1
            }
        ]
    }
}
