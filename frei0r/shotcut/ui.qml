// Quenlor's panel: the correction angle in degrees, -200.0 to 200.0 in steps
// of 0.1. The filter's value is 0.5 + degrees / 400 (0.5 is no change).
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Shotcut.Controls 1.0 as Shotcut

Shotcut.KeyframableFilter {
    id: quenlor

    property string angle: '0'
    property real angleDefault: 0.5

    // The tenth of a degree the plug-in takes from a value: its tag.
    function degreesOfValue(value) {
        return Math.round((value - 0.5) * 4000) / 10;
    }

    function valueOfDegrees(degrees) {
        return 0.5 + degrees / 400;
    }

    function setControls() {
        blockUpdate = true;
        angleSlider.value = degreesOfValue(filter.getDouble(angle, getPosition()));
        angleKeyframesButton.checked = filter.animateIn <= 0 && filter.animateOut <= 0 && filter.keyframeCount(angle) > 0;
        blockUpdate = false;
        angleSlider.enabled = isSimpleKeyframesActive();
    }

    function updateSimpleKeyframes() {
        updateFilter(angle, valueOfDegrees(angleSlider.value), angleKeyframesButton, null);
    }

    keyframableParameters: [angle]
    startValues: [angleDefault]
    middleValues: [angleDefault]
    endValues: [angleDefault]
    width: 350
    height: 80
    Component.onCompleted: {
        if (filter.isNew) {
            filter.set(angle, angleDefault);
            filter.savePreset(preset.parameters);
        }
        setControls();
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 8
        columns: 4

        Label {
            text: qsTr('Preset')
            Layout.alignment: Qt.AlignRight
        }

        Shotcut.Preset {
            id: preset

            parameters: [angle]
            Layout.columnSpan: 3
            onBeforePresetLoaded: resetSimpleKeyframes()
            onPresetSelected: {
                setControls();
                initializeSimpleKeyframes();
            }
        }

        Label {
            text: qsTr('Angle')
            Layout.alignment: Qt.AlignRight
        }

        Shotcut.SliderSpinner {
            id: angleSlider

            minimumValue: -200
            maximumValue: 200
            stepSize: 0.1
            decimals: 1
            suffix: ' °'
            onValueChanged: updateFilter(angle, valueOfDegrees(value), angleKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: angleSlider.value = 0
        }

        Shotcut.KeyframesButton {
            id: angleKeyframesButton

            onToggled: {
                angleSlider.enabled = true;
                toggleKeyframes(checked, angle, valueOfDegrees(angleSlider.value));
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }

    Connections {
        function onChanged() {
            setControls();
        }

        function onInChanged() {
            updateSimpleKeyframes();
        }

        function onOutChanged() {
            updateSimpleKeyframes();
        }

        function onAnimateInChanged() {
            updateSimpleKeyframes();
        }

        function onAnimateOutChanged() {
            updateSimpleKeyframes();
        }

        function onPropertyChanged(name) {
            setControls();
        }

        target: filter
    }

    Connections {
        function onPositionChanged() {
            setControls();
        }

        target: producer
    }
}
